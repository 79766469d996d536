; The 16-bit viewer that an image carries: the code areas of the stored layout, assembled as one
; flat image from load address 0100h, each area a section that fails the build when it overflows.
;
; Conventions every routine keeps:
; - CS = DS = ES = SS = the program segment (the prefix at 0000h, the image at 0100h); the direction
;   flag is clear. A routine that changes ES or the direction flag puts it back.
; - Registers are named in each routine's contract; a routine that draws document lines, and every
;   embedded command that lets the drawing go on, preserves DX (row and column of the renderer),
;   DI and BP.
; - A drawing routine returns only when the drawing goes on. A command that gives up the drawing
;   leaves through abandon_callers and abandon_drawing (repeat_guard.asm): the stack goes back to the
;   main loop's level and the loop goes on at the entry the outcome names. That is sound because
;   nothing of an abandoned drawing is ever resumed: every caller up to the main loop would only
;   hand the outcome on.
; - Loop entries are byte values in AL: entry_home, entry_redraw, entry_status, entry_checks, entry_quit.

; The build names a map file of every routine's address (a build output, as the listing is).
%ifdef MAP_FILE
[map symbols MAP_FILE]
%endif

cpu 8086
bits 16
org 0x100

%include "document_image.inc"
%include "pc_constants.inc"
%include "constants.inc"

; The areas: their starts and ends (exclusive) at load addresses.
stub_start_address      equ entry_stub
stub_end_address        equ entry_stub + entry_stub_width
code_a_start_address    equ code_before_direction
code_a_end_address      equ code_before_direction + code_before_direction_width
code_b_start_address    equ abandoned_drawings + abandoned_drawings_width  ; the work bytes stay free
code_b_end_address      equ code_before_action_table + code_before_action_table_width
slots_start_address     equ action_table
slots_end_address       equ action_table + action_table_width
code_c_start_address    equ code_before_insert_mode
code_c_end_address      equ code_before_insert_mode + code_before_insert_mode_width
code_d_start_address    equ code_before_write_prompt
code_d_end_address      equ code_before_write_prompt + code_before_write_prompt_width
code_e_start_address    equ run_command_code
code_e_end_address      equ run_command_code + run_command_code_width

section stub    start=stub_start_address    vstart=stub_start_address
section code_a  start=code_a_start_address  vstart=code_a_start_address
section code_b  start=code_b_start_address  vstart=code_b_start_address
section slots   start=slots_start_address   vstart=slots_start_address
section code_c  start=code_c_start_address  vstart=code_c_start_address
section code_d  start=code_d_start_address  vstart=code_d_start_address
section code_e  start=code_e_start_address  vstart=code_e_start_address

; The end of an area: how much it uses, and zeros up to its end. An area that overflows makes the
; TIMES count negative, which fails the build.
%macro close_area 1
section %1
%1_used equ $ - $$
    times (%1_end_address - %1_start_address) - ($ - $$) db 0
%endmacro

section stub
    cld                     ; the string instructions count upward everywhere
    mov sp, stack_start
    call start_viewer
    mov ax, 0x4C00          ; should start_viewer return: exit code 0
    int 0x21

section code_a
    db "SDVIEW", viewer_version

%include "main_loop.asm"
%include "key_dispatch.asm"
%include "output_router.asm"
%include "text_window.asm"
%include "bars.asm"
%include "render_line.asm"
%include "page.asm"
%include "line_steps.asm"
%include "view_movement.asm"
%include "auto_scroll.asm"
%include "repeat_guard.asm"
%include "embedded_commands.asm"
%include "braced_text.asm"
%include "bar_commands.asm"
%include "view_commands.asm"
%include "request_commands.asm"
%include "wait_command.asm"
%include "line_editor.asm"
%include "status_prompt.asm"
%include "line_scan.asm"
%include "search.asm"
%include "go_to_line.asm"
%include "write_text.asm"
%include "run_command.asm"

close_area stub
close_area code_a
close_area code_b
close_area slots
close_area code_c
close_area code_d
close_area code_e

; Build information behind the image's areas, never laid into an image: the bytes each area uses.
section used start=text_address
    dw stub_used, code_a_used, code_b_used, slots_used, code_c_used, code_d_used, code_e_used
