; POP SS with interrupts enabled: the same window as a move to SS.
%include "program.inc"
        push    cs
        pop     ss
        mov     sp, 0FFF0h
        int     20h
end_program
