; A stack switch as an 8088 needs it: SS and SP moved with interrupts disabled.
%include "program.inc"
        mov     ax, cs
        cli
        mov     ss, ax
        mov     sp, 0FFF0h
        sti
        int     20h
end_program
