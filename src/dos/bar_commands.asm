; H and F: a new title or key-help text from the braced text, shown at once.

section code_a

; title_command, key_help_command: In SI = the byte after the letter, DX = row and column of the
; command. Out: SI = where drawing goes on. Clobbers AX, BX, CX; preserves DX, DI, BP.
; (key_help_command goes on into replace_bar_text.)
title_command:
    mov cx, title_line_width
    mov bx, title_line
    mov ax, draw_title_bar
    jmp replace_bar_text
key_help_command:
    mov cx, 63                      ; status_line bytes 0 to 62; the Row and Col figures follow
    mov bx, status_line
    mov ax, draw_status_bar

; replace_bar_text: blanks the bar's text; with "{" next, copies as much of the braced text as
; fits (the rest is taken and dropped), draws the bar and puts the output position back.
; In: BX = the bar's text, CX = its width, AX = the routine that draws the bar.
replace_bar_text:
    push di
    push bp
    mov bp, ax
    mov di, bx
    push cx
    push di
    mov al, ' '
    rep stosb
    pop di
    pop cx
    cmp si, [line_table_address]
    jae .done
    lodsb
    cmp al, '{'
    jne .done
    mov bx, 0xFFFF
    call copy_braced_text
    push dx
    call bp
    pop dx
    call routed_set_cursor
.done:
    pop bp
    pop di
    ret
