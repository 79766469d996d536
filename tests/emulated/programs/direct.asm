; Display hardware: a cell stored straight into video memory between CLI and STI and read back,
; and the retrace bit as two reads of the status port show it.
%include "program.inc"
        mov     ax, 0B800h
        mov     es, ax
        cli
        mov     word [es:2], 2F58h      ; "X" in 2Fh at row 0, column 1
        sti
        mov     byte [es:5], 71h        ; the attribute byte of column 2 alone
        mov     ax, [es:2]
        mov     [results], ax
        mov     dx, 03DAh
        in      al, dx
        mov     ah, al
        in      al, dx
        mov     [results + 2], ax
        cli                             ; the program ends with interrupts disabled
        int     20h
end_program
