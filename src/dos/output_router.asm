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
