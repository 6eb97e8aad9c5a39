"""What a teacher takes away: an exercise as a Moodle activity (VPL) or question
(CodeRunner), and cases recorded from a program (`grabar`)."""
