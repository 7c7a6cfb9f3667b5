crowd = "many"
