render --set Radius=400 --set Aspect=35 --set Amount=9 --set Wavelength=55 --set 7=7 --set Mode=Squeeze --set Lighting/Lighting=on --set Strength=45
