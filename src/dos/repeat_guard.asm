; A drawing that a command gives up, and the guard that keeps a document's commands from redrawing
; the same page without end.

section code_a

; view_commands_rest: whether U, D, T, X and "{" must do nothing: on the pass after a drawing they
; gave up left the view as it was, and after too long a run of abandoned drawings with no key read.
; Out: CF set when they rest. Clobbers BX.
view_commands_rest:
    cmp byte [repeat_guard], 0
    je repeat_run_too_long
    stc
    ret

; repeat_run_too_long: more requests and abandoned drawings than line_count + 23 came in a row
; with no key read. Out: CF set when so. Clobbers BX.
repeat_run_too_long:
    mov bx, [line_count]
    add bx, page_lines
    cmp bx, [abandoned_drawings]
    ret

; count_repeat: one more drawing given up, or request made, since the last key read; the count
; stops at FFFFh. Clobbers nothing.
count_repeat:
    inc word [abandoned_drawings]
    jnz .done
    dec word [abandoned_drawings]
.done:
    ret

; abandon_callers: a command that gives up the drawing it was met in calls this first. It adds the
; view the command starts at to the run of nested commands (see abandon_drawing), puts the stack
; back at the main loop's level and returns to the command, which goes on from there: sound, since
; every routine between the loop and the command would only hand the outcome on. This also keeps
; commands that draw lines holding commands of their own (D after D) from growing the stack.
; In: nothing. Clobbers AX, BX, CX.
abandon_callers:
    mov ax, [top_line]
    mov cx, [column_offset]
    cmp byte [chain_active], 0
    jne .extend
    mov byte [chain_active], 1
    mov [chain_column], cx
    mov [chain_lowest], ax
    mov [chain_highest], ax
.extend:
    cmp ax, [chain_lowest]
    jge .below_highest
    mov [chain_lowest], ax
.below_highest:
    cmp ax, [chain_highest]
    jle .reset
    mov [chain_highest], ax
.reset:
    pop bx
    mov sp, loop_stack
    jmp bx

; abandon_drawing: ends a run of nested commands with its outcome. When the loop will draw a view
; that one of them started at, the next pass lets view commands rest (the repeat guard). The views
; the nested commands started at are one line apart in turn, so they fill the range from
; chain_lowest to chain_highest at chain_column. A quit sets no guard.
; In: AL = entry_redraw, entry_home or entry_quit. Does not return.
abandon_drawing:
    cmp al, entry_quit
    je .go_on
    xor bx, bx                      ; home draws line 0, column 0
    xor cx, cx
    cmp al, entry_home
    je .compare
    mov bx, [top_line]
    mov cx, [column_offset]
.compare:
    cmp byte [chain_active], 0
    je .go_on
    cmp cx, [chain_column]
    jne .go_on
    cmp bx, [chain_lowest]
    jl .go_on
    cmp bx, [chain_highest]
    jg .go_on
    mov byte [repeat_guard], 1
.go_on:
    mov byte [chain_active], 0
    jmp continue_loop_at

section code_b

; The run of nested commands that give up one drawing (abandon_callers).
chain_active    db 0
chain_column    dw 0
chain_lowest    dw 0
chain_highest   dw 0

section code_a
