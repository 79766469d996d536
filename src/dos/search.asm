; Search for a phrase (F), search on (C), and jump to a marker (F1 to F10 and the document's requests).
; Each: Out AL = entry_redraw. Clobbers every register but the segments.

section code_c

; find_text: the F key's prompt on row 24, then the search for what it holds.
find_text:
    mov si, search_prompt
    mov di, search_pattern
    mov dl, 15
    call ask_on_status_row
    jnc search_stored_pattern
    mov al, entry_redraw
    ret

; search_stored_pattern: measures the pattern up to its zero byte (none within M bytes: no search),
; stores it in capitals and searches from the view's second byte.
search_stored_pattern:
    mov di, search_pattern
    call field_capacity
    inc di
    jcxz .done
    xor al, al
    repne scasb
    jne .done
    mov cx, di
    sub cx, search_pattern_buffer + 1
    mov [search_pattern_length], cx
    jcxz .done
    mov si, search_pattern_buffer
.capital:
    mov al, [si]
    call fold_letter
    mov [si], al
    inc si
    loop .capital
    mov ax, [top_line]
    mov bx, [column_offset]
    inc bx
    call scan_for_pattern
.done:
    mov al, entry_redraw
    ret

; continue_search: the field as it stands, with the length the last search measured, from the
; line after the top line (it goes on into scan_for_pattern).
continue_search:
    mov ax, [top_line]
    inc ax
    xor bx, bx

; scan_for_pattern: a found place becomes the top line, the view back at the left edge.
; In: AX = start line, BX = start offset. Out: AL = entry_redraw.
scan_for_pattern:
    mov bp, match_in_line
    call scan_lines
    jc .done
    mov [top_line], ax
    mov word [column_offset], 0
.done:
    mov al, entry_redraw
    ret

; jump_to_marker: a found marker becomes the top line, scrolled sideways so that the marker's
; place starts the row. In: AL = marker character.
jump_to_marker:
    mov dl, al
    mov ax, [top_line]
    mov bx, [column_offset]
    inc bx
    mov bp, find_marker_in_line
    call scan_lines
    jc .done
    mov [top_line], ax
    lea cx, [si - 3]                ; "~", "#" and the marker character
    call line_start
    sub cx, si
    mov [column_offset], cx
.done:
    mov al, entry_redraw
    ret
