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

; routed_write_cell: one cell at the routed position; the position does not advance. Direct output
; stores it between two edges of the retrace signal, with interrupts off for the store.
; In: AL = character, BL = attribute. Clobbers AX, BX. Preserves CX, DX.
routed_write_cell:
    push cx
    cmp byte [direct_video], 1
    jne .bios
    push dx
    mov ah, bl
    mov cx, ax
    mov dx, [crt_status_port]
.out_of_retrace:
    in al, dx
    test al, 1
    jnz .out_of_retrace
    cli
.into_retrace:
    in al, dx
    test al, 1
    jz .into_retrace
    push es
    mov es, [video_segment]
    mov bx, [cell_offset]
    mov [es:bx], cx
    sti
    pop es
    pop dx
    pop cx
    ret
.bios:
    mov ah, 0x09
    xor bh, bh
    mov cx, 1
    int 0x10
    pop cx
    ret

; write_cells: CX cells from the bytes at SI in one attribute, one a column from DL on, each as a
; routed position and a routed write of it would put it; the routed position ends on the last cell.
; The output mode is looked at once for the run.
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
; retrace signal with interrupts off for the store, as routed_write_cell stores one, from the offset
; routed_set_cursor would give the first; cell_offset ends at the last cell. In and Out: as write_cells.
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
