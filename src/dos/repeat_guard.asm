; The guard that keeps a document's commands from redrawing the same page without end.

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
