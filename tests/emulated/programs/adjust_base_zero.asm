; ASCII adjust after multiply in base 0: the 8086 raises a divide error.
%include "program.inc"
        mov     ax, 0105h
        aam     0
        int     20h
end_program
