; The output router: set position and write one cell, to the BIOS or straight into the video buffer.

section code_a

; routed_set_cursor: the position of the next routed write. Direct output (direct_video exactly 1)
; only sets cell_offset; otherwise the BIOS cursor moves.
; In: DH = row, DL = column. Clobbers AX, BX.
routed_set_cursor:
    cmp byte [direct_video], 1
    jne bios_set_cursor
    mov al, columns
    mul dh
    add al, dl
    adc ah, 0
    shl ax, 1
    mov [cell_offset], ax
    ret

; bios_set_cursor: the BIOS cursor on page 0.
; In: DH = row, DL = column. Clobbers AX, BH.
bios_set_cursor:
    mov ah, 0x02
    xor bh, bh
    int 0x10
    ret

; write_cells: the routed writes: CX cells from the bytes at SI in one attribute, one a column from
; DL on, each written at its own routed position, which ends on the last cell; the position does not
; advance past it. The output mode is looked at once for the run: it changes only at a key read.
; In: SI, CX = count (1 to 80), BL = attribute, DH = row, DL = column. Out: SI and DL past the cells.
; Clobbers AX, BX, CX.
write_cells:
    cmp byte [direct_video], 1
    je write_cells_direct
    xor bh, bh
.cell:
    mov ah, 0x02                    ; set_cursor; AL is loaded after it, which the BIOS does not keep
    int 0x10
    lodsb
    push cx
    mov cx, 1
    mov ah, 0x09                    ; write_char_attr
    int 0x10
    pop cx
    inc dl
    loop .cell
    ret

section code_d

; write_cells_direct: write_cells in direct output: each cell stored between two edges of the
; retrace signal, with interrupts off for the store, from the offset routed_set_cursor gives the
; first; cell_offset ends at the last cell. In and Out: as write_cells.
write_cells_direct:
    push di
    push es
    mov al, columns
    mul dh
    add al, dl
    adc ah, 0
    shl ax, 1
    mov di, ax
    add dl, cl
    push dx
    mov es, [video_segment]
    mov dx, [crt_status_port]
    mov ah, bl                      ; the attribute: each cell's high byte
.cell:
    lodsb
    xchg ax, bx
.out_of_retrace:
    in al, dx
    test al, 1
    jnz .out_of_retrace
    cli
.into_retrace:
    in al, dx
    test al, 1
    jz .into_retrace
    xchg ax, bx
    stosw
    sti
    loop .cell
    dec di
    dec di
    mov [cell_offset], di
    pop dx
    pop es
    pop di
    ret

section code_a
