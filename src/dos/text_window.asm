; Clearing the text window (rows 1 to 23) and scrolling it by one line, through the BIOS.

section code_a

; clear_text_window: rows 1 to 23 cleared in text_attribute, then the title bar.
; Clobbers AX, BX, CX, DX.
clear_text_window:
    mov ax, 0x0700
    call scroll_text_window
    jmp draw_title_bar

; scroll_text_up, scroll_text_down: the window moves one row; the row coming in is blank in
; text_attribute (scroll_text_down goes on into scroll_text_window). Clobbers AX, BX, CX, DX.
scroll_text_up:
    mov ax, 0x0601
    jmp scroll_text_window
scroll_text_down:
    mov ax, 0x0701

; scroll_text_window: a BIOS scroll (AH = 06h up, 07h down; AL = count, 0 clears) of rows 1 to 23,
; columns 0 to 79, filled with text_attribute. Clobbers AX, BX, CX, DX.
scroll_text_window:
    mov bh, [text_attribute]
    mov cx, (first_text_row << 8)
    mov dx, (last_text_row << 8) | (columns - 1)
    int 0x10
    ret

; clear_status_row: row 24 cleared through the BIOS.
; In: BH = fill attribute. Clobbers AX, CX, DX.
clear_status_row:
    mov ax, 0x0700
    mov cx, (status_row << 8)
    mov dx, (status_row << 8) | (columns - 1)
    int 0x10
    ret
