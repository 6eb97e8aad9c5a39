# Submissions given as sources: compiled (or interpreted) by the checker.
