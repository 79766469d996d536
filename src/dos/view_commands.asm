; U, D, T, X and "{": the commands that move the view or run something and give up the drawing.
; Each: In SI = the byte after the letter. While the repeat guard lets them rest they take their
; bytes and the drawing goes on (Out: SI); otherwise they do not return.

section code_a

; scroll_back_command, scroll_forward_command: U and D (the second goes on into step_command).
scroll_back_command:
    mov ax, step_back
    jmp step_command
scroll_forward_command:
    mov ax, step_forward

; step_command: a one-line step, then the page again from the new top line. The step counts before
; it draws, since the line it draws can hold the next step: D and U that draw each other end with
; the run's bound. In: AX = the step routine.
step_command:
    call view_commands_rest
    jc .rest
    call count_repeat
    mov bp, ax
    call abandon_callers
    call bp
    mov al, entry_redraw
    jmp abandon_drawing
.rest:
    ret

; top_command: T, the top of the document at once.
top_command:
    call view_commands_rest
    jc .rest
    call abandon_callers
    call count_repeat
    mov al, entry_home
    jmp abandon_drawing
.rest:
    ret

; run_command_command: X{text}: the command interpreter runs the text, then the top of the
; document. Without "{" nothing starts and the drawing goes on behind the byte after the X.
run_command_command:
    call view_commands_rest
    jc .rest
    cmp si, [line_table_address]
    jae run_command
    cmp byte [si], '{'
    jne run_command
    call abandon_callers
    call run_command
    call count_repeat
    mov al, entry_home
    jmp abandon_drawing
.rest:
    mov bx, 0xFFFF
    jmp braced_argument

; search_command: "{text}": the text becomes the search pattern, searched for from the line below
; the top line.
search_command:
    call view_commands_rest
    mov bx, 63
    jc .rest
    call abandon_callers
    mov di, search_pattern
    mov al, 63
    stosb
    mov cx, 63
    mov bx, cx
    call copy_braced_text
    mov byte [di], 0
    inc word [top_line]
    call search_stored_pattern
    call count_repeat
    mov al, entry_redraw
    jmp abandon_drawing
.rest:
    xor cx, cx
    jmp copy_braced_text
