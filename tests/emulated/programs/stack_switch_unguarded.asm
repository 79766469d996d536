; A stack switch with interrupts enabled: an 8088 may take an interrupt between the two moves.
%include "program.inc"
        mov     ax, cs
        mov     ss, ax
        mov     sp, 0FFF0h
        int     20h
end_program
