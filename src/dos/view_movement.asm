; The movement keys: sideways by 20 bytes, by page, to either end, and by one line.
; Each action: In AL = marker (unused). Out AL = loop entry. Clobbers AX, BX, CX, DX, SI.

section code_a

; clamp_top: top_line bounded to the pages that exist, so that the last page stays full.
; Clobbers AX, BX.
clamp_top:
    mov ax, [top_line]
    mov bx, [line_count]
    test ax, ax
    js .first_page
    cmp bx, page_lines
    jle .first_page
    sub bx, page_lines + 1
    cmp ax, bx
    jle .done
    mov [top_line], bx
    ret
.first_page:
    mov word [top_line], 0
.done:
    ret

; view_left: 20 bytes back, not below 0.
view_left:
    mov ax, [column_offset]
    sub ax, 20
    jge set_column_offset           ; signed: below 0 also when the subtraction overflows
    xor ax, ax
    jmp set_column_offset

; view_right: 20 bytes on, not above 1020 (it goes on into set_column_offset).
view_right:
    mov ax, [column_offset]
    cmp ax, 1000
    jl .step
    mov ax, 1000
.step:
    add ax, 20

; set_column_offset: In AX = the new column_offset. Out AL = entry_redraw.
set_column_offset:
    mov [column_offset], ax
    mov al, entry_redraw
    ret

; view_home: the loop's home entry does it all.
view_home:
    mov al, entry_home
    ret

; view_end: column 0 and the last full page.
view_end:
    mov word [column_offset], 0
    mov ax, [line_count]
    sub ax, page_lines + 1
    jmp set_top_and_clamp

; page_up: 23 lines back; nothing at line 0.
page_up:
    mov ax, [top_line]
    test ax, ax
    jz at_top_line
    sub ax, page_lines
    jmp set_top_and_clamp

; page_down: 23 lines on (it goes on into set_top_and_clamp).
page_down:
    mov ax, [top_line]
    add ax, page_lines

; set_top_and_clamp: In AX = the new top_line, then clamp_top. Out AL = entry_redraw.
set_top_and_clamp:
    mov [top_line], ax
    call clamp_top
    mov al, entry_redraw
    ret

; line_down, line_up: the one-line steps; Up does nothing at line 0.
line_down:
    call step_forward
    mov al, entry_status
    ret

line_up:
    cmp word [top_line], 0
    je at_top_line
    call step_back
    mov al, entry_status
    ret

; at_top_line: PgUp and Up at line 0 do nothing, not even the status bar. Out AL = entry_checks.
at_top_line:
    mov al, entry_checks
    ret
