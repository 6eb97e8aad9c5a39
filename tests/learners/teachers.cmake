# Teachers: a class in one command, grade sheets, exercises of their own.
