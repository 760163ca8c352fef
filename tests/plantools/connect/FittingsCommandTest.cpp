// Tests follow with the code they cover.
