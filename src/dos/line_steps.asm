; The one-line steps: scroll the text window one row and draw only the line that comes in.

section code_a

; step_forward: one line toward the end unless the last full page shows; the new bottom line is
; drawn on row 23. Returns only when the drawing goes on. Clobbers AX, BX, CX, DX, SI.
step_forward:
    mov ax, [top_line]
    mov bx, [line_count]
    cmp bx, page_lines
    jle .done
    sub bx, page_lines + 1
    cmp ax, bx
    jge .done
    inc ax
    mov [top_line], ax
    push ax
    call scroll_text_up
    pop ax
    add ax, page_lines - 1
    mov dl, last_text_row
    jmp draw_document_line
.done:
    ret

; step_back: one line toward the start unless at line 0; the new top line is drawn on row 1.
; Returns only when the drawing goes on. Clobbers AX, BX, CX, DX, SI.
step_back:
    mov ax, [top_line]
    cmp ax, 0
    jle .done
    dec ax
    mov [top_line], ax
    push ax
    call scroll_text_down
    pop ax
    mov dl, first_text_row
    jmp draw_document_line
.done:
    ret
