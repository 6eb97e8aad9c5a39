# The exports to Moodle: VPL cases files and CodeRunner questions.
