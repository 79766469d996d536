; Hides an instruction of the 80186 behind five segment prefixes.
%include "program.inc"
cpu 186
        mov     ax, 1
        times 5 db 2Eh
        shl     ax, 4
        int     20h
end_program
