; An open-failure flood that reads the clock on every round, so that it never runs away: 524,288 opens
; of a file that is not there, then the end.
%include "program.inc"
        mov     si, 8                   ; rounds of 65,536
        xor     di, di
.round: mov     ah, 00h
        int     1Ah
        mov     ax, 3D02h
        mov     dx, missing
        int     21h
        dec     di
        jnz     .round
        dec     si
        jnz     .round
        mov     ax, 4C00h
        int     21h
missing         db "MISSING.TXT", 0
end_program
