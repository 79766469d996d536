; Uses an instruction of the 80186 that the 8086 does not have.
%include "program.inc"
cpu 186
        mov     ax, 1
        shl     ax, 4
        int     20h
end_program
