; A printer flood: PRN created, then written 60,000 bytes at a time for ever, without a wait.
%include "program.inc"
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, printer
        int     21h
        mov     bx, ax
.write: mov     ah, 40h
        mov     cx, 60000
        xor     dx, dx                  ; the bytes: the segment from its start
        int     21h
        jmp     .write
printer         db "PRN", 0
end_program
