; One document line at the column offset, and the page of rows 1 to 23.

section code_a

; draw_document_line: line AX on row DL at the current column_offset. The skipped bytes are read
; raw; a line no longer than the offset leaves its row untouched. Returns only when the drawing
; goes on. In: AX = line, DL = row. Clobbers AX, BX, CX, DX, SI.
draw_document_line:
    xor dh, dh
    mov [render_row], dx
    call line_start
    mov cx, [column_offset]
    cmp cx, 0
    jle .render
.skip:
    lodsb
    cmp al, CR
    je .done
    cmp al, LF
    je .done
    loop .skip
.render:
    jmp render_line
.done:
    ret

; line_start: where a document line starts, from the LineTable.
; In: AX = line. Out: SI = its address. Clobbers AX.
line_start:
    shl ax, 1
    add ax, [line_table_address]
    mov si, ax
    mov si, [si]
    ret

; redraw_page: rows 1 to 23 from top_line; rows past the document's end stay as they are.
; Returns only when the drawing goes on. Clobbers AX, BX, CX, DX, SI.
redraw_page:
    push di
    mov di, first_text_row
.row:
    mov ax, [top_line]
    dec ax
    add ax, di
    mov bx, [line_count]
    dec bx
    cmp ax, bx
    jge .done
    mov dx, di
    call draw_document_line
    inc di
    cmp di, last_text_row
    jbe .row
.done:
    pop di
    ret
