; Divides by zero: the processor's divide error, which DOS would answer by ending the program.
%include "program.inc"
        xor     bl, bl
        mov     ax, 1
        div     bl
        int     20h
end_program
