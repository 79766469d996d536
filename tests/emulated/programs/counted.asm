; Instructions whose cost depends on how they ran: a repeated store, a loop taken twice, then a key
; read and the exit, for the counts of a run.
%include "program.inc"
        mov     cx, 5
        mov     di, results
        rep     stosb
        mov     cx, 3
.again: loop    .again
        mov     ah, 00h
        int     16h
        mov     ah, 4Ch
        int     21h
end_program
