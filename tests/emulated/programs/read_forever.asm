; Reads keys for ever, Esc included: a program that never winds down once the keys are done.
%include "program.inc"
.read:  mov     ah, 00h
        int     16h
        jmp     .read
end_program
