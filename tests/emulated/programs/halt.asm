; Halts: nothing would ever wake it, since no hardware interrupt comes.
%include "program.inc"
        hlt
        int     20h
end_program
