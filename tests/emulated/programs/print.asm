; BIOS output: the mode, the cursor, a run of cells, teletype text and a DOS "$" string.
%include "program.inc"
        mov     ah, 0Fh                 ; get video mode
        int     10h
        mov     [results], ax           ; AL mode, AH columns
        mov     ah, 02h                 ; cursor to row 5, column 10
        mov     bh, 0
        mov     dx, 050Ah
        int     10h
        mov     ax, 0941h               ; three "A" in 1Eh; the cursor stays
        mov     bx, 001Eh
        mov     cx, 3
        int     10h
        mov     ax, 0E48h               ; teletype "H", "i" over the first two
        int     10h
        mov     al, 'i'
        int     10h
        mov     ah, 03h                 ; where the cursor went
        int     10h
        mov     [results + 2], dx
        mov     ax, 0701h               ; row 0 scrolled down one, filled in 4Fh
        mov     bh, 4Fh
        mov     cx, 0000h
        mov     dx, 004Fh
        int     10h
        mov     ah, 02h                 ; the cursor of page 1 and a cell there: not on page 0
        mov     bh, 1
        mov     dx, 0300h
        int     10h
        mov     ax, 095Ah
        mov     cx, 1
        int     10h
        mov     ah, 02h
        mov     bh, 0
        mov     dx, 0700h
        int     10h
        mov     ah, 09h                 ; DOS string at row 7
        mov     dx, message
        int     21h
        mov     ax, 4C00h
        int     21h
message db      "DOS$"
end_program
