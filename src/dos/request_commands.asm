; Z and the digit commands: requests that the main loop acts on once the page is drawn.

section code_b

; home_request_command: going to the top from the top would draw this page and meet this Z again,
; so a Z shown with the view already at line 0, column 0 asks for nothing.
; In: SI = the byte after the letter. Out: SI. Clobbers AX.
home_request_command:
    mov ax, [top_line]
    or ax, [column_offset]
    jz .done
    mov byte [auto_scroll_request], request_home
.done:
    ret

; marker_command: a marker jump that lands on a page with the same command runs again after every
; redraw; the run counts with the abandoned drawings and ends with them.
; In: AL = the digit. Out: SI unchanged. Clobbers BX.
marker_command:
    call repeat_run_too_long
    jc .done
    mov [pending_marker], al
    call count_repeat
.done:
    ret
