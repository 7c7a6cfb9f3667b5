crowd = "few"
