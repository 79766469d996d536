; Runs away: a loop that never waits.
%include "program.inc"
.spin:  jmp     .spin
end_program
