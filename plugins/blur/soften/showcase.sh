render --set Radius=14
