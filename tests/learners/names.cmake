# Case names: what users see and type.
