; The registers across two BIOS calls: set cursor, which keeps all but AX, and a scroll, which on the
; first PC also loses BP. Each call's registers afterwards go to the results: AX, BX, CX, DX, SI, DI, BP.
%include "program.inc"
        mov     ax, 0255h               ; set cursor, with a character left in AL
        mov     bx, 0007h
        mov     cx, 1111h
        mov     dx, 0305h
        mov     si, 2222h
        mov     di, 3333h
        mov     bp, 4444h
        int     10h
        mov     [results], ax
        mov     [results + 2], bx
        mov     [results + 4], cx
        mov     [results + 6], dx
        mov     [results + 8], si
        mov     [results + 10], di
        mov     [results + 12], bp
        mov     ax, 0601h               ; one line up in the window of rows 1 and 2
        mov     bh, 07h
        mov     cx, 0100h
        mov     dx, 024Fh
        int     10h
        mov     [results + 14], ax
        mov     [results + 16], bp
        int     20h
end_program
