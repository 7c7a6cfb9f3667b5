-- A shared script that fails while it runs.
error("this part is broken")
