; DOS programs: the memory block resized, a program started through EXEC with a parameter block.
; Results: AX and the carry (FFFFh when set) after the start.
%include "program.inc"
        mov     ah, 4Ah
        mov     bx, 0123h
        int     21h
%include "start_program.inc"
tail            db 11, "/C echo run", 0Dh
end_program
