; Puts sixty REP prefixes before one instruction, more than any 8086 program does.
%include "program.inc"
        times 60 db 0F3h
        nop
        int     20h
end_program
