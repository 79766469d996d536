; Asks for a DOS service that this PC does not offer (get DOS version).
%include "program.inc"
        mov     ah, 30h
        int     21h
        int     20h
end_program
