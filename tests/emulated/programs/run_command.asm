; DOS programs: the memory block resized, a program started through EXEC with a parameter block.
%include "program.inc"
        mov     ah, 4Ah
        mov     bx, 0123h
        int     21h
        mov     [block + 4], cs         ; the command tail's segment
        mov     ax, 4B00h
        mov     dx, program_name
        mov     bx, block
        int     21h
        int     20h
program_name    db "/bin/sh", 0
tail            db 11, "/C echo run", 0Dh
block           dw 0, tail, 0, 005Ch, 0, 006Ch, 0
end_program
