render --set Rotation=70 --set Length=120
