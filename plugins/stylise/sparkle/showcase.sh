render --set Radius=70 --set Rotation=15
