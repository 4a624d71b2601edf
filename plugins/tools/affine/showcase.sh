render --set Rotation=20 --set Scale=40
