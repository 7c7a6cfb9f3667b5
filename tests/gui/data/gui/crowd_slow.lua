crowd = "slow"
