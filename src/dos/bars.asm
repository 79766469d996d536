; The title bar on row 0, the status bar on row 24 and the Row and Col figures in it.

section code_a

; draw_title_bar: the 80 first bytes of title_line on row 0 in 70h, through the router; the output
; position ends at row 0, column 80. Clobbers AX, BX, CX, DX.
draw_title_bar:
    push si
    mov si, title_line
    xor dh, dh
    call draw_bar_cells
    call routed_set_cursor          ; DL = 80
    pop si
    ret

; draw_status_bar: the BIOS cursor parked at row 23, column 0, then status_line on row 24 in 70h,
; through the router; the output position ends at row 24, column 79. Clobbers AX, BX, CX, DX.
draw_status_bar:
    mov dx, 0x1700
    call bios_set_cursor
    push si
    mov si, status_line
    mov dh, status_row
    call draw_bar_cells
    pop si
    ret

; draw_bar_cells: for each column, the routed position then the byte with the bar attribute.
; In: SI = 80 bytes, DH = row. Out: DL = 80, SI past the bytes. Clobbers AX, BX, CX.
draw_bar_cells:
    xor dl, dl
    mov cx, columns
    mov bl, bar_attribute
    jmp write_cells

; update_status_numbers: top_line + 1 into the four Row digits and column_offset + 1 into the three
; Col digits of status_line, then the status bar. Clobbers AX, BX, CX, DX.
update_status_numbers:
    push di
    mov ax, [top_line]
    inc ax
    mov di, status_line + 70
    mov cx, 4
    call write_digits
    mov ax, [column_offset]
    inc ax
    mov di, status_line + 78
    mov cx, 3
    call write_digits
    pop di
    jmp draw_status_bar

; write_digits: the status-digit writer, one routine for both figures. Each division is of an
; unsigned 16-bit value by 10 with DX cleared first, so it cannot overflow; whatever quotient is
; left after the last digit is dropped, so the bar shows the value modulo 10^count.
; In: AX = value, DI = the last digit's address, CX = digit count. Clobbers AX, BX, CX, DX, DI.
write_digits:
    mov bx, 10
.digit:
    xor dx, dx
    div bx
    add dl, '0'
    mov [di], dl
    dec di
    loop .digit
    ret
