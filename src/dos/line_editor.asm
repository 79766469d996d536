; The line editor: draws an input field and edits it key by key until Enter or Esc.
; An edit keeps its field in DI, its first cell in edit_start and the index under the cursor in BP.

section code_c

; edit_field: edits the field whose first cell is at the cursor, until Enter or Esc.
; In: DI = the InputField (its maximum-length byte). Out: AX = the key that ended the edit.
; Clobbers BX, CX, DX, SI, BP. Preserves DI.
edit_field:
    mov ah, 0x03                    ; get_cursor
    xor bh, bh
    int 0x10
    mov [edit_start], dx
    xor bp, bp
    call draw_field
.key:
    xor ah, ah
    int 0x16
    cmp al, char_esc
    je .escape
    cmp al, char_enter
    je .done
    call edit_key
    jmp .key
.escape:
    push ax
    call clear_field
    pop ax
.done:
    ret

; edit_key: one key that does not end the edit, in the order the keys are told apart.
; In: AX = the key. Clobbers AX, BX, CX, DX, SI.
edit_key:
    cmp ah, scan_del
    je delete_step
    cmp ah, scan_left
    je move_left
    cmp ah, scan_right
    je move_right
    cmp ah, scan_ins
    je .flip_insert_mode
    cmp ah, scan_home
    je start_over
    cmp ah, scan_end
    je start_over
    cmp al, char_bksp
    je back_space
    cmp al, char_esc
    jle .ignored                    ; 1Ch to 7Fh are typed: the character as a signed byte is above Esc's
    call field_capacity
    cmp bp, cx
    jb type_character
.ignored:
    ret
.flip_insert_mode:
    xor byte [insert_mode], 1
    ret

; delete_step: bytes i + 1 to M move down one place; the terminator's zero comes into the last cell.
; In: DI = field, BP = i. Clobbers AX, BX, CX, DX, SI.
delete_step:
    call field_capacity
    sub cx, bp
    jbe redraw_field
    push di
    lea di, [di + bp + 1]
    lea si, [di + 1]
    rep movsb
    pop di
    jmp redraw_field

; move_left: the index one cell left; a space just before an empty cell goes with it.
; In: DI = field, BP = i. Clobbers AX, BX, DX.
move_left:
    test bp, bp
    jz .done
    lea bx, [di + bp]               ; the byte at i - 1; the one at i follows it
    cmp byte [bx + 1], 0
    jne .move
    cmp byte [bx], ' '
    jne .move
    mov byte [bx], 0
.move:
    dec bp
    jmp place_cursor
.done:
    ret

; move_right: the index one cell right, up to M; an empty cell under the cursor becomes a space.
; In: DI = field, BP = i. Clobbers AX, BX, CX, DX.
move_right:
    call field_capacity
    cmp bp, cx
    jae .done
    lea bx, [di + bp + 1]
    cmp byte [bx], 0
    jne .move
    mov byte [bx], ' '
.move:
    inc bp
    jmp place_cursor
.done:
    ret

; start_over: Home and End empty the field and put the cursor on its first cell, so what follows
; is a new entry. In: DI = field. Clobbers AX, BX, CX, DX, SI.
start_over:
    call clear_field
    xor bp, bp
    jmp redraw_field

; back_space: one cell left, then the delete step there; nothing at the first cell.
; In: DI = field, BP = i. Clobbers AX, BX, CX, DX, SI.
back_space:
    test bp, bp
    jz .done
    dec bp
    call place_cursor
    jmp delete_step
.done:
    ret

; type_character: in insert mode bytes i to M - 2 move up one place first and the last cell's byte
; is lost; then the character lands at i in 71h and the cursor moves on.
; In: AL = character, CX = M, DI = field, BP = i. Clobbers AX, BX, CX, DX, SI.
type_character:
    cmp byte [insert_mode], 1
    jne .put
    push ax
    push di
    add di, cx                      ; the last cell, M - 1
    lea si, [di - 1]
    dec cx
    sub cx, bp
    jbe .shifted
    std
    rep movsb
    cld
.shifted:
    pop di
    call redraw_field
    pop ax
.put:
    mov [di + bp + 1], al
    mov ah, 0x09
    mov bx, field_blank_attribute
    mov cx, 1
    int 0x10
    inc bp
    jmp place_cursor

; redraw_field: the field drawn again from its first cell, the cursor back at index i (it goes on
; into place_cursor). In: DI = field, BP = i. Clobbers AX, BX, CX, DX, SI.
redraw_field:
    mov dx, [edit_start]
    call bios_set_cursor
    call draw_field

; place_cursor: the cursor on the cell of index i. In: BP = i. Clobbers AX, BH, DX.
place_cursor:
    mov dx, [edit_start]
    mov ax, bp
    add dl, al
    jmp bios_set_cursor

; draw_field: M blanks in 71h from the cursor, then the contents (up to the first zero byte or CR,
; at most M bytes) in 70h, one cell each, and the cursor back on the first cell.
; In: DI = the InputField. Clobbers AX, BX, CX, DX, SI.
draw_field:
    mov ah, 0x03
    xor bh, bh
    int 0x10
    push dx
    call field_capacity
    jcxz .contents
    mov ax, 0x0920
    mov bx, field_blank_attribute
    int 0x10
.contents:
    lea si, [di + 1]
    mov bx, field_contents_attribute ; page 0, 70h
.cell:
    jcxz .home
    lodsb
    test al, al
    jz .home
    cmp al, CR
    je .home
    push cx
    mov ah, 0x02
    int 0x10
    mov ah, 0x09
    mov cx, 1
    int 0x10
    pop cx
    inc dl
    dec cx
    jmp .cell
.home:
    pop dx
    jmp bios_set_cursor

; clear_field: zero into the first M bytes of the buffer; the terminator is not touched.
; In: DI = the InputField. Clobbers AX, CX.
clear_field:
    call field_capacity
    push di
    inc di
    xor al, al
    rep stosb
    pop di
    ret

; field_capacity: M as the editor uses it: the field's maximum-length byte, at most what the
; stored layout reserves for its buffer. In: DI = the InputField. Out: CX = M.
field_capacity:
    mov cx, file_name_field_buffer_width - 1
    cmp di, file_name_field
    je .bounded
    mov cl, search_pattern_buffer_width - 1
    cmp di, search_pattern
    je .bounded
    mov cl, line_number_field_buffer_width - 1
.bounded:
    cmp cl, [di]
    jbe .done
    mov cl, [di]
.done:
    ret

section code_b

edit_start      dw 0                ; the field's first cell: row in the high byte

section code_c
