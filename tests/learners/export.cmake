# The exports to Moodle: VPL cases files and CodeRunner questions.
# Only the exit status is wrong: the output is right, so only a check of both catches it.
faulty(cmdline_status cmdline [[return 1;]] [[return 0;]])
# One CTest entry per test class (learners.export.CLASS), run side by side.
tools_test(learners.export export_test.py)
