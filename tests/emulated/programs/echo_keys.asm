; Keyboard: each key read is echoed by the teletype (its scan code into the results) until Esc ends it.
%include "program.inc"
        mov     di, results
.next:  mov     ah, 00h
        int     16h
        mov     [di], ah
        inc     di
        cmp     ah, 01h                 ; Esc
        je      .done
        mov     ah, 0Eh
        int     10h
        jmp     .next
.done:  mov     ax, 4C00h
        int     21h
end_program
