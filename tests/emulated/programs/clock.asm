; Timer and key check: two tick reads, then a check of the empty buffer, then one with a key waiting.
%include "program.inc"
        mov     ah, 00h
        int     1Ah
        mov     [results], dx
        mov     ah, 00h
        int     1Ah
        mov     [results + 2], dx
        mov     ah, 01h                 ; no key yet: ZF set
        int     16h
        lahf
        mov     [results + 4], ah
        mov     ah, 00h                 ; after the empty check: one tick later
        int     1Ah
        mov     [results + 6], dx
.wait:  mov     ah, 01h
        int     16h
        jz      .wait
        mov     [results + 8], ax       ; the waiting key, left in the buffer
        mov     ah, 00h
        int     16h
        mov     [results + 10], ax      ; the same key, taken
        int     20h
end_program
