; Divides DX:AX = -2^31 by -1 as a word: the 8086 raises a divide error, as for any word divisor.
%include "program.inc"
        mov     dx, 8000h
        xor     ax, ax
        mov     bx, 0FFFFh
        idiv    bx
        int     20h
end_program
