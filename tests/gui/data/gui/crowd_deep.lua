crowd = "deep"
